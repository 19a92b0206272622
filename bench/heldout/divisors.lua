-- Sums of proper divisors, with loops bounded by variables and expressions (d * d <= n, n < hi):
-- counts abundant, perfect and amicable numbers in N windows of WIDTH numbers.
local N = 40
local WIDTH = 2000

local function divsum(n)
    if n < 2 then return 0 end
    local s = 1
    local d = 2
    while d * d <= n do
        if n % d == 0 then
            local q = n // d
            s = s + d
            if q ~= d then s = s + q end
        end
        d = d + 1
    end
    return s
end

local abundant, perfect, amicable = 0, 0, 0
for r = 0, N - 1 do
    local lo = 1 + (r % 10) * WIDTH
    local hi = lo + WIDTH
    for n = lo, hi - 1 do
        local s = divsum(n)
        if s > n then abundant = abundant + 1 end
        if s == n then perfect = perfect + 1 end
        if s ~= n and divsum(s) == n then amicable = amicable + 1 end
    end
end
print("divisors " .. abundant .. " " .. perfect .. " " .. amicable)
