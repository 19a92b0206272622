-- Console output: N lines.
local N = 200000

for i = 0, N - 1 do
    print("line " .. i .. " of the console benchmark")
end
