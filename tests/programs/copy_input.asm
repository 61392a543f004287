; Copies standard input to standard output through handles 0 and 1, in
; reads of 5 bytes, until a read gives nothing.
org 100h
next:
  mov ah, 3Fh
  xor bx, bx
  mov cx, 5
  mov dx, buffer
  int 21h
  jc failed
  or ax, ax
  jz done
  mov cx, ax
  mov ah, 40h
  mov bx, 1
  mov dx, buffer
  int 21h
  jmp next
done:
  mov ax, 4C00h
  int 21h
failed:
  mov ax, 4C01h
  int 21h
buffer: times 5 db 0
