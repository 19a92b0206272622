-- Calls of a user function and of built-ins whose arguments need converting: an int passed
-- where a float or a string is expected.
local N = 900000

local function mix(a, b, c)
    return a + math.floor(b * 2.0) + #c
end

local total = 0
for i = 0, N - 1 do
    total = total + mix(i % 100, (i % 10) + 0.0, tostring(i))
        + math.floor(math.abs((3 - i % 7) + 0.0)) + #tostring(i % 1000)
    total = total % 1000000
end
print("calls " .. total)
