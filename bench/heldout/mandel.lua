-- Mandelbrot escape counts: a float function with float parameters called for every point, whose
-- loop compares two floats. The points lie on a grid of 1/32 steps; N frames.
local N = 30
local W = 96
local H = 80
local LIMIT = 60

local function escape(cx, cy, limit)
    local x, y, k = 0.0, 0.0, 0
    while k < limit do
        local xx = x * x
        local yy = y * y
        if xx + yy > 4.0 then break end
        y = 2.0 * x * y + cy
        x = xx - yy + cx
        k = k + 1
    end
    return k
end

local total, inside = 0, 0
for r = 0, N - 1 do
    for j = 0, H - 1 do
        local cy = j / 32.0 - 1.25
        for i = 0, W - 1 do
            local cx = i / 32.0 - 2.0
            local k = escape(cx, cy, LIMIT)
            if k == LIMIT then inside = inside + 1 end
            total = total + k
        end
    end
end
print("mandel " .. total .. " " .. inside)
