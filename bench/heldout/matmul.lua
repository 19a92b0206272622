-- Float matrix multiplication in global arrays indexed as i * n + k, the size a parameter. The
-- entries are multiples of 1/4 and 1/2, so every sum is exact in single and double precision.
local N = 120
local M = 40

a = {}
b = {}
c = {}

local function fill(n, r)
    for i = 0, n - 1 do
        for k = 0, n - 1 do
            a[i * n + k] = ((i + 2 * k + r) % 7) * 0.25
            b[i * n + k] = ((3 * i + k) % 5) * 0.5
        end
    end
end

local function multiply(n)
    for i = 0, n - 1 do
        for j = 0, n - 1 do
            local sum = 0.0
            for k = 0, n - 1 do
                sum = sum + a[i * n + k] * b[k * n + j]
            end
            c[i * n + j] = sum
        end
    end
end

local total = 0
for r = 0, N - 1 do
    fill(M, r)
    multiply(M)
    local sum = 0.0
    for i = 0, M * M - 1 do
        sum = sum + c[i]
    end
    total = (total + math.floor(sum * 8.0) + math.floor(c[r % M * M + r % M] * 8.0)) % 1000000
end
print("matmul " .. total)
