-- A one-parameter user function called once per iteration.
-- string.format with C's %g under both Luas (cformat.lua; bench/run.py sets LUA_PATH).
local format = require("cformat")

function poly(t)
  return t * t + 1
end

acc = 0.0
cnt = 0.0
repeat
  cnt = cnt + 1
  acc = acc + poly(cnt / 1000)
until cnt == 300000
print(format("cnt = %g, acc = %g", cnt, acc))
