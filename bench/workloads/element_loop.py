# Elements: fill a[1] to a[1000], then sum them 300 times over (a dict, as Zorvic's
# elements are named variables).
a = {}
k = 0.0
while True:
    k += 1
    a[k] = k * 2
    if k == 1000:
        break
acc = 0.0
m = 0.0
while True:
    m += 1
    k = 0.0
    while True:
        k += 1
        acc += a[k]
        if k == 1000:
            break
    if m == 300:
        break
print("m = %g, acc = %g" % (m, acc))
