# A one-parameter user function called once per iteration.
def poly(t):
    return t * t + 1


acc = 0.0
cnt = 0.0
while cnt < 300000:
    cnt += 1
    acc += poly(cnt / 1000)
print("cnt = %g, acc = %g" % (cnt, acc))
