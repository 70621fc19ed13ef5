package chat;

import java.util.ArrayList;
import java.util.List;

/** The threads of a conversation. */
public final class Sample {
  private static final int LIMIT = 8;
  private final List<String> threads = new ArrayList<>();

  @Override
  public String toString() {
    return "Sample[" + threads.size() + "]";
  }

  public boolean add(String model) {
    if (threads.size() >= LIMIT) return false;
    return threads.add(model);
  }
}
