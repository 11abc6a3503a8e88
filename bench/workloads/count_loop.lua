-- Counting loop: a repeat loop that sums the counter.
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

acc = 0.0
cnt = 0.0
repeat
  cnt = cnt + 1
  acc = acc + cnt
until cnt == 1000000
print(format("cnt = %g, acc = %g", cnt, acc))
