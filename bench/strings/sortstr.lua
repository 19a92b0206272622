-- Short strings compared: an insertion sort of M keys, then N binary searches among them.
local N = 200000
local M = 1500

local keys = {}

local function find(key)
    local low, high = 0, M - 1
    while low <= high do
        local middle = (low + high) // 2
        if keys[middle] == key then return middle end
        if keys[middle] < key then low = middle + 1 else high = middle - 1 end
    end
    return -1
end

local x = 12345
for i = 0, M - 1 do
    x = (x * 1103 + 12345) % 100003
    keys[i] = "w" .. x
end
for i = 1, M - 1 do
    local v = keys[i]
    local j = i - 1
    while j >= 0 do
        if keys[j] <= v then break end
        keys[j + 1] = keys[j]
        j = j - 1
    end
    keys[j + 1] = v
end
local total = 0
for i = 0, N - 1 do
    local found = find("w" .. (i * 7 % 100003))
    if found >= 0 then total = total + found + 1 else total = total + 1 end
    total = total % 1000000
end
print("sortstr " .. keys[0] .. " " .. keys[M - 1] .. " " .. total)
