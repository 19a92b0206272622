-- Sieve of Eratosthenes on a global array of 60,000 cells, N times.
local N = 60
local SIZE = 60000

composite = {}

local count = 0
for r = 0, N - 1 do
    for i = 0, SIZE - 1 do
        composite[i] = 0
    end
    for i = 2, SIZE - 1 do
        if composite[i] == 0 then
            count = count + 1
            for j = i + i, SIZE - 1, i do
                composite[j] = 1
            end
        end
    end
end
print("sieve " .. count)
