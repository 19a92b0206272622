-- String building and comparison: N rounds of COUNT names made with .. from syllables, numbers and
-- library results, sorted by insertion with < and >, then duplicates found with ==.
local N = 90
local COUNT = 300

names = {}
local syllables = {"ka", "lo", "mi", "ren", "ta", "vo", "shi", "no"}
local seed = 3

local function rnd(n)
    seed = (seed * 1309 + 13849) % 65536
    return seed % n
end

local function makeName(parts)
    local s = ""
    for k = 0, parts - 1 do
        s = s .. syllables[rnd(8) + 1]
    end
    if rnd(4) == 0 then s = s:sub(1, 1):upper() .. s:sub(2) end
    return s .. "-" .. rnd(20)
end

local function sortNames(n)
    for i = 1, n - 1 do
        local key = names[i]
        local j = i - 1
        while j >= 0 and names[j] > key do
            names[j + 1] = names[j]
            j = j - 1
        end
        names[j + 1] = key
    end
end

local total = 0
for r = 0, N - 1 do
    for i = 0, COUNT - 1 do
        names[i] = makeName(2 + rnd(3))
    end
    sortNames(COUNT)
    local same = 0
    for i = 1, COUNT - 1 do
        if names[i] == names[i - 1] then same = same + 1 end
    end
    local line = ""
    for i = 0, COUNT - 1, 10 do
        line = line .. names[i] .. ","
    end
    total = (total + same * 1000 + #line + #names[0] * 10) % 1000000
    if names[0] < names[COUNT - 1] then total = total + 1 end
end
print("strbuild " .. total .. " " .. names[0] .. " " .. names[COUNT - 1])
