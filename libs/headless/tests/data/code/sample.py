"""Summarises a conversation."""
import asyncio
from dataclasses import dataclass, field


@dataclass
class Thread:
    model: str
    messages: list[str] = field(default_factory=list)

    def add(self, text: str) -> int:
        self.messages.append(text)
        return len(self.messages)


async def summarise(thread: Thread, limit: int = 5) -> str:
    # At most five words.
    await asyncio.sleep(0.1)
    words = " ".join(thread.messages).split()[:limit]
    return f"{' '.join(words)}" if words else None
