# Counting loop: a repeat loop that sums the counter.
acc = 0.0
cnt = 0.0
while cnt < 1000000:
    cnt += 1
    acc += cnt
print("cnt = %g, acc = %g" % (cnt, acc))
