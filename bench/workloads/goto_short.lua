-- A loop made of a backward goto, in a short program.
acc = 0.0
cnt = 0.0
::top::
cnt = cnt + 1
acc = acc + cnt
if cnt < 1000000 then goto top end
print(string.format("cnt = %g, acc = %g", cnt, acc))
