-- A text read character by character: classes counted, a char searched for, a case mapped.
local N = 120

local parts = {}
for i = 0, 149 do
    parts[#parts + 1] = "Word" .. i .. " and, more " .. (i * 31 % 1000) .. " "
end
local text = table.concat(parts)
local n = #text
local letters, spaces, digits, upper, commas, total = 0, 0, 0, 0, 0, 0
for r = 0, N - 1 do
    for i = 1, n do
        local c = text:byte(i)
        if (c >= 65 and c <= 90) or (c >= 97 and c <= 122) then letters = letters + 1 end
        if c == 32 then spaces = spaces + 1 end
        if c >= 48 and c <= 57 then digits = digits + 1 end
        if c >= 65 and c <= 90 then upper = upper + 1 end
    end
    local line = text:sub(r * 7 + 1, r * 7 + 40)
    while line:find(",", 1, true) do
        commas = commas + 1
        line = line:sub(line:find(",", 1, true) + 1)
    end
    total = (total + #line:upper()) % 1000000
end
print("scan " .. letters .. " " .. spaces .. " " .. digits .. " " .. upper .. " " .. commas .. " " .. total)
