#!/usr/bin/env ruby
# A tiny to-do list kept in a YAML file.
require 'yaml'

module Todo
  class List
    attr_reader :items

    def initialize(path)
      @path = path
      @items = File.exist?(path) ? YAML.load_file(path) : []
    end

    def add(text, priority: :normal)
      @items << { 'text' => text, 'done' => false, 'priority' => priority.to_s }
      save
    end

    def done(index)
      raise ArgumentError, "no item #{index}" unless @items[index]
      @items[index]['done'] = true
      save
    end

    private

    def save
      File.write(@path, @items.to_yaml)
    end
  end
end

=begin
Everything between the markers is a comment.
=end
list = Todo::List.new(ENV.fetch('TODO_FILE', 'todo.yml'))
list.add('write the report', priority: :high) if ARGV.empty?
puts list.items.count { |i| i['done'] == false }, nil, $stdout.tty?
