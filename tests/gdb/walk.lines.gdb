target remote | dosrun --gdb - walk.com
break add
break tools.q7:7
break walk.q7:18
break twice
info breakpoints
continue
print i
print steps[2]
print/d steps
continue
bt
continue
print n
print total
bt
delete 1 3 4
continue
print x
bt
continue
