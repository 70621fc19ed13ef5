import React, { useState } from "react";

type Props = { title: string; count?: number };

/** A counter with its title. */
export function Counter({ title, count = 0 }: Props): JSX.Element {
  const [value, setValue] = useState<number>(count);
  return (
    <div className="counter" onClick={() => setValue(value + 1)}>
      <h2>{title}</h2>
      <span>{value > 9 ? "many" : value}</span>
    </div>
  );
}
