package chat

import scala.collection.mutable

/** The threads of a conversation. */
final case class Thread(model: String, temperature: Double = 0.7)

object Conversation {
  private val limit = 8

  def add(threads: mutable.Buffer[Thread], model: String): Boolean =
    if (threads.size >= limit) false
    else {
      threads += Thread(model)
      true
    }

  def main(args: Array[String]): Unit = println(s"threads: ${args.length}")
}
