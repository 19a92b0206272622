-- Words split out of lines of text and counted in an array of distinct words.
local N = 3000
local W = 200

local words, counts, distinct = {}, {}, 0

local function count(w)
    for i = 0, distinct - 1 do
        if words[i] == w then
            counts[i] = counts[i] + 1
            return
        end
    end
    if distinct < W then
        words[distinct] = w
        counts[distinct] = 1
        distinct = distinct + 1
    end
end

for r = 0, N - 1 do
    local line = "the " .. (r % 37) .. " quick fox " .. (r % 11) .. " jumps over the lazy dog " .. (r % 5)
    local n = #line
    local start = 0
    for i = 0, n do
        if i == n or line:byte(i + 1) == 32 then
            if i > start then count(line:sub(start + 1, i)) end
            start = i + 1
        end
    end
end
local total = 0
for i = 0, distinct - 1 do
    total = total + counts[i] * (i + 1) + #words[i]
end
print("words " .. distinct .. " " .. total .. " " .. words[distinct - 1])
