-- Recursive calls: fib(24), N times.
local N = 100

local function fib(n)
    if n < 2 then return n end
    return fib(n - 1) + fib(n - 2)
end

local total = 0
for r = 0, N - 1 do
    total = total + fib(24)
end
print("fib " .. total)
