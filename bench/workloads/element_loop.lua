-- Elements: fill a[1] to a[1000], then sum them 300 times over.
-- string.format with C's %g under both Luas (cformat.lua; bench/run.py sets LUA_PATH).
local format = require("cformat")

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
