-- Conway's game of life on a W x H torus held in global arrays, N generations from a random start;
-- the neighbours are counted by a function with wrap-around index arithmetic.
local N = 120
local W = 64
local H = 64
local CELLS = W * H

cells = {}
after = {}
local seed = 9

local function rnd(n)
    seed = (seed * 1309 + 13849) % 65536
    return seed % n
end

local function neighbours(x, y)
    local count = 0
    for dy = -1, 1 do
        for dx = -1, 1 do
            if dx ~= 0 or dy ~= 0 then
                count = count + cells[(y + dy + H) % H * W + (x + dx + W) % W]
            end
        end
    end
    return count
end

local function generation()
    for y = 0, H - 1 do
        for x = 0, W - 1 do
            local n = neighbours(x, y)
            local alive = cells[y * W + x]
            if alive == 1 and (n == 2 or n == 3) then after[y * W + x] = 1
            elseif alive == 0 and n == 3 then after[y * W + x] = 1
            else after[y * W + x] = 0 end
        end
    end
    local population = 0
    for x = 0, CELLS - 1 do
        cells[x] = after[x]
        population = population + after[x]
    end
    return population
end

for i = 0, CELLS - 1 do
    cells[i] = rnd(3) == 0 and 1 or 0
end
local population, check = 0, 0
for g = 0, N - 1 do
    population = generation()
    check = (check * 7 + population) % 1000003
end
print("life " .. population .. " " .. check)
