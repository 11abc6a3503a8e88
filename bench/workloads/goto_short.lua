-- A loop made of a backward goto, in a short program.
-- string.format with C's %g under both Luas (cformat.lua; bench/run.py sets LUA_PATH).
local format = require("cformat")

acc = 0.0
cnt = 0.0
::top::
cnt = cnt + 1
acc = acc + cnt
if cnt < 1000000 then goto top end
print(format("cnt = %g, acc = %g", cnt, acc))
