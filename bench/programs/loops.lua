-- Nested integer loops: N x 1000 multiply-and-remainder steps.
local N = 15000

local s = 0
for i = 0, N - 1 do
    for j = 0, 999 do
        s = s + i * j % 7
    end
end
print("loops " .. s)
