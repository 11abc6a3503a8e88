-- call/return to a procedure once per iteration.
-- string.format with C's %g under both Luas (cformat.lua; bench/run.py sets LUA_PATH).
local format = require("cformat")

function step()
  acc = acc + cnt
end

acc = 0.0
cnt = 0.0
repeat
  cnt = cnt + 1
  step()
until cnt == 300000
print(format("cnt = %g, acc = %g", cnt, acc))
