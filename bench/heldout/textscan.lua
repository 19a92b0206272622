-- Character-by-character processing of one long string (LEN characters) with its length, byte
-- access, a set search, a capital test and a reversal: words, vowels, capitals, a rolling hash
-- and a mirror count, N times.
local N = 30
local LEN = 4000

local seed = 5

local function rnd(n)
    seed = (seed * 1309 + 13849) % 65536
    return seed % n
end

local function makeText(length)
    local s = ""
    local letters = "eeettaaoinshrdlucmfwypvbgkETAOIN"
    while #s < length do
        local k = rnd(42)
        if k < 7 then s = s .. " "
        elseif k == 7 then s = s .. ". "
        elseif k == 8 then s = s .. ", "
        elseif k == 9 then s = s .. "; "
        else s = s .. letters:sub(k - 9, k - 9) end
    end
    return s
end

local function scan(s, round)
    local n = #s
    local words, vowels, upper, inword, hash = 0, 0, 0, false, round
    for i = 1, n do
        local c = s:byte(i)
        if c == 32 or c == 46 or c == 44 or c == 59 then
            inword = false
        else
            if not inword then words = words + 1 end
            inword = true
            if c >= 65 and c <= 90 then upper = upper + 1 end
            if ("aeiouAEIOU"):find(string.char(c), 1, true) then vowels = vowels + 1 end
        end
        hash = (hash * 31 + c) % 1000003
    end
    return (words * 7 + vowels * 3 + upper + hash) % 1000000
end

local function mirror(s, r)
    local same = 0
    for i = 1, #s do
        if s:byte(i) == r:byte(i) then same = same + 1 end
    end
    return same
end

local total = 0
local text = makeText(LEN)
for round = 0, N - 1 do
    total = (total + scan(text, round)) % 1000000
    total = (total + mirror(text, text:reverse())) % 1000000
end
print("textscan " .. #text .. " " .. total)
