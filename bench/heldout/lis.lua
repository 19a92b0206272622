-- Work on local arrays: a function fills a local array from a seed, finds the longest increasing
-- subsequence (loops bounded by variables, j < i) and a histogram in a second local array.
local N = 150
local LEN = 300

local function lis(seed)
    local v, best, hist = {}, {}, {}
    for i = 0, 9 do hist[i] = 0 end
    for i = 0, LEN - 1 do
        seed = (seed * 1309 + 13849) % 65536
        v[i] = seed % 1000
        hist[v[i] // 100] = hist[v[i] // 100] + 1
    end
    local longest = 0
    for i = 0, LEN - 1 do
        best[i] = 1
        for j = 0, i - 1 do
            if v[j] < v[i] and best[j] >= best[i] then best[i] = best[j] + 1 end
        end
        if best[i] > longest then longest = best[i] end
    end
    local top = 0
    for i = 1, 9 do
        if hist[i] > hist[top] then top = i end
    end
    return longest * 100 + top * 10 + hist[top] % 10
end

local total = 0
for r = 0, N - 1 do
    total = (total + lis(r * 17 + 3)) % 1000000
end
print("lis " .. total)
