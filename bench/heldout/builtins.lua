-- A mix of library calls: square roots, powers, floor, abs, log and sine on floats, and numbers
-- turned into strings and back, N steps. Float results are compared or truncated only where single
-- and double precision cannot disagree.
local N = 800000

local total, above, logs = 0, 0, 0
for i = 1, N do
    local x = (i % 5000 + 1) + 0.0
    local root = math.floor(math.sqrt(x))
    if math.sin(x / 1024.0) > 0.5 then above = above + 1 end
    logs = logs + math.floor(math.log(x))
    local digits = #tostring(i * 7)
    local back = math.tointeger(tonumber(tostring(i % 1000) .. "5"))
    total = total + root + digits + back % 97
    total = total + math.floor(2.0 ^ (i % 10) / 3.0)
    total = total + math.floor(math.abs(500 - i % 1000 + 0.0))
    total = total % 1000000
end
print("builtins " .. total .. " " .. above .. " " .. logs)
