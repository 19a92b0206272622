-- Recursion with several parameters: Takeuchi's function, a chain DEPTH calls deep that carries
-- three values down, and the number of partitions of an integer, N times.
local N = 60
local DEPTH = 5000

local function tak(x, y, z)
    if y >= x then return z end
    return tak(tak(x - 1, y, z), tak(y - 1, z, x), tak(z - 1, x, y))
end

local function chain(depth, a, b, c)
    if depth == 0 then return (a + b + c) % 1000 end
    return (chain(depth - 1, b, c, (a + 2 * b + 3 * c + depth) % 1009) + a) % 1000
end

local function partitions(n, largest)
    if n == 0 then return 1 end
    if n < 0 or largest == 0 then return 0 end
    return partitions(n - largest, largest) + partitions(n, largest - 1)
end

local total = 0
for r = 0, N - 1 do
    total = total + tak(18, 12, 6)
    total = total + chain(DEPTH + r, r, 1, 2)
    total = total + partitions(30 + r % 3, 30)
    total = total % 1000000
end
print("recursion " .. total)
