target remote | dosrun --gdb - walk.com
watch total
continue
continue
rwatch total
continue
delete
continue
