# Start-up: one line printed, so that the table shows what every run pays before its work.
N = 1
print("start " + str(N))
