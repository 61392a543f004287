org 100h
  mov dl, 41h
  mov ah, 02h
  int 21h
  mov ax, 4C00h
  int 21h
