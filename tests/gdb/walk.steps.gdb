target remote | dosrun --gdb - walk.com
break twice
continue
next
step
next
bt
finish
up
print i
down
print n
next
next
delete
continue
