-- Counting loop: a repeat loop that sums the counter.
-- string.format with C's %g under both Luas (cformat.lua; bench/run.py sets LUA_PATH).
local format = require("cformat")

acc = 0.0
cnt = 0.0
repeat
  cnt = cnt + 1
  acc = acc + cnt
until cnt == 1000000
print(format("cnt = %g, acc = %g", cnt, acc))
