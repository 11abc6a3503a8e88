-- call/return to a procedure once per iteration.
function step()
  acc = acc + cnt
end

acc = 0.0
cnt = 0.0
repeat
  cnt = cnt + 1
  step()
until cnt == 300000
print(string.format("cnt = %g, acc = %g", cnt, acc))
