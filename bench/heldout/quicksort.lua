-- Recursive quicksort of a global int array (while loops, swaps), N times on fresh data from a
-- small linear congruential generator; checks the order and prints a checksum.
local N = 100
local SIZE = 5000

a = {}
local seed = 7

local function rnd(n)
    seed = (seed * 1309 + 13849) % 65536
    return seed % n
end

local function quicksort(lo, hi)
    if lo >= hi then return end
    local pivot = a[(lo + hi) // 2]
    local i, j = lo, hi
    while i <= j do
        while a[i] < pivot do i = i + 1 end
        while a[j] > pivot do j = j - 1 end
        if i <= j then
            a[i], a[j] = a[j], a[i]
            i = i + 1
            j = j - 1
        end
    end
    if lo < j then quicksort(lo, j) end
    if i < hi then quicksort(i, hi) end
end

local check, bad = 0, 0
for r = 0, N - 1 do
    for i = 0, SIZE - 1 do
        a[i] = rnd(100000)
    end
    quicksort(0, SIZE - 1)
    for i = 1, SIZE - 1 do
        if a[i - 1] > a[i] then bad = bad + 1 end
    end
    for i = 0, SIZE - 1, 7 do
        check = (check + a[i] * (i % 100)) % 1000000
    end
end
print("quicksort " .. check .. " " .. bad)
