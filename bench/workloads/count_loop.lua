-- Counting loop: a repeat loop that sums the counter.
acc = 0.0
cnt = 0.0
repeat
  cnt = cnt + 1
  acc = acc + cnt
until cnt == 1000000
print(string.format("cnt = %g, acc = %g", cnt, acc))
