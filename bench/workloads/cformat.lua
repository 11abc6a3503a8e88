-- string.format, with numbers printed by C's %g as Zorvic prints them, under Lua 5.4
-- and LuaJIT alike. LuaJIT formats numbers itself and rounds a tie away from zero
-- (5.000005e11 as 5.00001e+11, C: 5e+11): under it, C's snprintf is called.
-- The workloads load it with require("cformat"); bench/run.py puts this folder on
-- LUA_PATH (by hand: LUA_PATH="bench/workloads/?.lua;;" lua5.4 bench/workloads/NAME.lua).
if not jit then
  return string.format
end
local ffi = require("ffi")
ffi.cdef("int snprintf(char *s, size_t n, const char *format, ...);")
local text = ffi.new("char[256]")
return function(pattern, ...)
  return ffi.string(text, math.min(255, ffi.C.snprintf(text, 256, pattern, ...)))
end
