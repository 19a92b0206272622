-- Short strings built from literals, ints and built-in results, then measured.
local N = 200000

local total = 0
local s, t, k = "", "", ""
for i = 0, N - 1 do
    k = "key" .. i
    s = s .. "<" .. k .. ">"
    t = s:sub(1, 3) .. k:sub(-2) .. tostring(i % 97)
    if i % 10 == 0 then s = "" end
    total = (total + #s + #t) % 1000000
end
print("build " .. total)
