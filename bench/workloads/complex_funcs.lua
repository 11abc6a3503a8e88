-- Complex elementary functions, a power and a division per iteration.
-- Lua has no complex type: a value is a pair of numbers (re, im), and each
-- operation takes and returns two numbers, so nothing is allocated.
local sin, cos, exp, log, sqrt = math.sin, math.cos, math.exp, math.log, math.sqrt
-- Lua 5.4's math.atan takes (y, x); LuaJIT's takes y only, and has math.atan2.
local atan = math.atan2 or math.atan
-- string.format with C's %g under both Luas (cformat.lua; bench/run.py sets LUA_PATH).
local format = require("cformat")

local function csin(a, b)
  local ep, em = exp(b), exp(-b)
  return sin(a) * (ep + em) * 0.5, cos(a) * (ep - em) * 0.5
end

local function clog(a, b)
  return log(sqrt(a * a + b * b)), atan(b, a)
end

local function cexp(a, b)
  local m = exp(a)
  return m * cos(b), m * sin(b)
end

-- z^p for a real p
local function cpow(a, b, p)
  local lr, li = clog(a, b)
  return cexp(p * lr, p * li)
end

local function cinv(a, b)
  local d = a * a + b * b
  return a / d, -b / d
end

local function number_text(v)
  if v ~= v then return "nan" end
  if v == math.huge then return "inf" end
  if v == -math.huge then return "-inf" end
  return format("%g", v)
end

-- Zorvic's text of a complex value, such as 2-3i, i or 0.
local function value_text(a, b)
  local text = ""
  if a ~= 0 then
    text = number_text(a)
    if b > 0 or b ~= b then text = text .. "+" end
  end
  if b < 0 then text = text .. "-" end
  if b ~= 0 then
    if math.abs(b) ~= 1 then text = text .. number_text(math.abs(b)) end
    text = text .. "i"
  end
  if text == "" then text = "0" end
  return text
end

acc_re, acc_im = 0.0, 0.0
cnt = 0.0
repeat
  cnt = cnt + 1
  zr, zi = cnt / 100000, 0.5
  local sr, si = csin(zr, zi)
  local lr, li = clog(zr, zi)
  local er, ei = cexp(zr, zi)
  local wr, wi = cpow(zr, zi, 1.5)
  local vr, vi = cinv(zr, zi)
  -- Zorvic adds from the right; keep its order.
  acc_re = acc_re + (sr + (lr + (er + (wr + vr))))
  acc_im = acc_im + (si + (li + (ei + (wi + vi))))
until cnt == 200000
print(format("cnt = %g, acc = %s", cnt, value_text(acc_re, acc_im)))
