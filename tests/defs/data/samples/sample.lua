-- A queue with a push and a pop end, as a module.
local Queue = {}
Queue.__index = Queue

--[[
  new() makes an empty queue;
  first and last are the indexes of the two ends.
]]
function Queue.new()
  return setmetatable({ first = 1, last = 0, items = {} }, Queue)
end

function Queue:push(value)
  self.last = self.last + 1
  self.items[self.last] = value
end

function Queue:pop()
  if self.first > self.last then
    return nil, "queue is empty"
  end
  local value = self.items[self.first]
  self.items[self.first] = nil
  self.first = self.first + 1
  return value
end

local q = Queue.new()
q:push("first\n")
q:push(0x10)
local help = [[
usage: require("queue")
]]
print(q:pop(), #q.items, help, true)
return Queue
