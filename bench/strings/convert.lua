-- Ints to text and back: casts both ways, digits summed through the characters.
local N = 200000

local function digitsum(s)
    local sum = 0
    for i = 1, #s do sum = sum + (s:byte(i) - 48) end
    return sum
end

local total = 0
for i = 0, N - 1 do
    local s = tostring(i * 37)
    local n = tonumber(s)
    total = total + n % 1000 + #s + tonumber(s:sub(-2))
    if i % 4 == 0 then total = total + digitsum(s) end
    total = total % 1000000
end
print("convert " .. total)
