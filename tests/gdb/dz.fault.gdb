target remote | dosrun --gdb - dz.com
continue
bt
print b
continue
