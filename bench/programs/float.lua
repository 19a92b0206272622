-- Float arithmetic. Every value is a multiple of 1/16 below 2048, so single and double
-- precision give the same bits and the four languages the same answer.
local N = 5000000

local x = 0.0
for i = 0, N - 1 do
    local y = (i % 64) * 0.25
    x = x + y * 1.5 - y / 4.0 + 0.125
    if x > 1000.0 then x = x - 1000.0 end
end
print("float " .. math.floor(x * 16.0))
