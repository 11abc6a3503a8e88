# call/return to a procedure once per iteration.
def step():
    global acc
    acc += cnt


acc = 0.0
cnt = 0.0
while cnt < 300000:
    cnt += 1
    step()
print("cnt = %g, acc = %g" % (cnt, acc))
