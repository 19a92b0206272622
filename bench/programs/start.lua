-- Start-up: one line printed, so that the table shows what every run pays before its work.
local N = 1
print("start " .. N)
