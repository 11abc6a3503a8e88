-- Elements: fill a[1] to a[1000], then sum them 300 times over.
-- Numbers print with C's %g, as Zorvic's do. LuaJIT formats numbers itself and rounds
-- a tie away from zero (5.000005e11 as 5.00001e+11, C: 5e+11): under it, call C's.
local format = string.format
if jit then
  local ffi = require("ffi")
  ffi.cdef("int snprintf(char *s, size_t n, const char *format, ...);")
  local text = ffi.new("char[256]")
  format = function(pattern, ...)
    return ffi.string(text, math.min(255, ffi.C.snprintf(text, 256, pattern, ...)))
  end
end

a = {}
k = 0.0
repeat
  k = k + 1
  a[k] = k * 2
until k == 1000
acc = 0.0
m = 0.0
repeat
  m = m + 1
  k = 0.0
  repeat
    k = k + 1
    acc = acc + a[k]
  until k == 1000
until m == 300
print(format("m = %g, acc = %g", m, acc))
