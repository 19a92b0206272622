-- Insertion sort of a global int array whose length is a parameter, N times on fresh data from a
-- small linear congruential generator; checks the order and prints a checksum.
local N = 150
local SIZE = 700

a = {}
local seed = 11

local function rnd(n)
    seed = (seed * 1309 + 13849) % 65536
    return seed % n
end

local function insertion(n)
    for i = 1, n - 1 do
        local key = a[i]
        local j = i - 1
        while j >= 0 and a[j] > key do
            a[j + 1] = a[j]
            j = j - 1
        end
        a[j + 1] = key
    end
end

local check, bad = 0, 0
for r = 0, N - 1 do
    for i = 0, SIZE - 1 do
        a[i] = rnd(10000)
    end
    insertion(SIZE)
    for i = 1, SIZE - 1 do
        if a[i - 1] > a[i] then bad = bad + 1 end
    end
    for i = 0, SIZE - 1, 3 do
        check = (check + a[i] * (i % 50)) % 1000000
    end
end
print("insertion " .. check .. " " .. bad)
