-- Word frequencies: N rounds of a text of WORDS words drawn from a vocabulary with a skewed
-- distribution, split into words character by character, lowered, counted in parallel global
-- arrays by linear search, and the three most frequent words picked out.
local N = 14
local WORDS = 1500
local VOCAB = 24

local vocab = {"the", "of", "and", "to", "in", "is", "that", "it", "was", "for", "on", "are",
    "with", "as", "his", "they", "at", "be", "this", "from", "have", "or", "by", "one"}
seen = {}
counts = {}
local distinct = 0
local seed = 1

local function rnd(n)
    seed = (seed * 1309 + 13849) % 65536
    return seed % n
end

local function makeText(words)
    local t = ""
    for w = 0, words - 1 do
        local k = rnd(rnd(VOCAB) + 1)
        if w > 0 then
            if rnd(10) == 0 then t = t .. ". " else t = t .. " " end
        end
        if rnd(8) == 0 then t = t .. vocab[k + 1]:upper() else t = t .. vocab[k + 1] end
    end
    return t
end

local function countWord(word)
    for i = 0, distinct - 1 do
        if seen[i] == word then
            counts[i] = counts[i] + 1
            return
        end
    end
    seen[distinct] = word
    counts[distinct] = 1
    distinct = distinct + 1
end

local function isalpha(c)
    return (c >= 65 and c <= 90) or (c >= 97 and c <= 122)
end

local function tally(t)
    local n = #t
    local start = -1
    for i = 0, n do
        local c = 32
        if i < n then c = t:byte(i + 1) end
        if isalpha(c) then
            if start < 0 then start = i end
        elseif start >= 0 then
            countWord(t:sub(start + 1, i):lower())
            start = -1
        end
    end
end

local function top(places)
    local taken = {}
    local report = ""
    for p = 0, places - 1 do
        local best = -1
        for i = 0, distinct - 1 do
            if not taken[i] then
                if best < 0 or counts[i] > counts[best]
                    or (counts[i] == counts[best] and seen[i] < seen[best]) then
                    best = i
                end
            end
        end
        taken[best] = true
        report = report .. " " .. seen[best] .. "=" .. counts[best]
    end
    return report
end

local total = 0
local report
for r = 0, N - 1 do
    local text = makeText(WORDS)
    distinct = 0
    tally(text)
    report = top(3)
    for i = 0, distinct - 1 do
        total = (total + counts[i] * (i + 1)) % 1000000
    end
end
print("wordfreq " .. total .. " " .. distinct .. report)
