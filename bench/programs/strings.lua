-- String building and slicing: N short strings of ten numbers each, cut three ways. Each
-- string stays short, so the work grows linearly with N in every language.
local N = 100000

local total = 0
for i = 0, N - 1 do
    local s = ""
    for j = 0, 9 do
        s = s .. tostring(i + j) .. ","
    end
    local part = s:sub(4, 15)
    total = total + #s + #part + part:byte(3)
    if s:sub(1, 2) == s:sub(-2) then total = total + 1 end
    total = total % 1000000
end
print("strings " .. total)
