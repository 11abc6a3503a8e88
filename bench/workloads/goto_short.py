# A loop made of a backward goto, in a short program (Python has no goto: the
# loop's back edge stands for it).
acc = 0.0
cnt = 0.0
while True:
    cnt += 1
    acc += cnt
    if not cnt < 1000000:
        break
print("cnt = %g, acc = %g" % (cnt, acc))
