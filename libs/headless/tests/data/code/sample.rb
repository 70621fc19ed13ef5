# A conversation with its threads.
class Conversation
  attr_reader :name, :threads

  def initialize(name, threads = [])
    @name = name
    @threads = threads
  end

  def add(model)
    return false if @threads.size >= 8
    @threads << { model: model, temperature: 0.7 }
    true
  end
end

puts Conversation.new("Ideas").add(:gpt)
